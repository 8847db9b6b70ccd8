// Lit alpha-tested geometry: as the opaque scene shader (the alpha texture
// is read in the fragment shader).

uniform mat4 mat_view_proj;
uniform mat4 mat_world;
uniform mat4 mat_view;

attribute vec3 vertexPosition_in;
attribute vec2 vertexCoord0_in;
attribute vec3 vertexNormal_in;
attribute vec3 vertexTangent_in;
attribute vec3 vertexBitangent_in;

varying vec2 coord0;
varying vec3 world_position;
varying vec3 world_normal;
varying vec3 world_tangent;
varying vec3 world_bitangent;
varying float view_distance;

void main()
{
    mat3 model = mat3(mat_world[0].xyz, mat_world[1].xyz, mat_world[2].xyz);
    vec4 world = mat_world * vec4(vertexPosition_in, 1.0);
    coord0 = vertexCoord0_in;
    world_position = world.xyz;
    world_normal = model * vertexNormal_in;
    world_tangent = model * vertexTangent_in;
    world_bitangent = model * vertexBitangent_in;
    view_distance = length((mat_view * world).xyz);
    gl_Position = mat_view_proj * world;
}
