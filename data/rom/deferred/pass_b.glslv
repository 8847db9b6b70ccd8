uniform mat4 mat_view_proj;
uniform mat4 mat_world;
uniform mat4 mat_view;

attribute vec3 vertexPosition_in;
attribute vec2 vertexCoord0_in;
attribute vec3 vertexNormal_in;
attribute vec3 vertexTangent_in;
attribute vec3 vertexBitangent_in;

varying vec2 coord0;
varying vec3 view_normal;
varying vec3 view_tangent;
varying vec3 view_bitangent;

void main()
{
    mat3 world_to_view = mat3(mat_view[0].xyz, mat_view[1].xyz, mat_view[2].xyz);
    mat3 model = mat3(mat_world[0].xyz, mat_world[1].xyz, mat_world[2].xyz);
    coord0 = vertexCoord0_in;
    view_normal = world_to_view * (model * vertexNormal_in);
    view_tangent = world_to_view * (model * vertexTangent_in);
    view_bitangent = world_to_view * (model * vertexBitangent_in);
    gl_Position = mat_view_proj * mat_world * vec4(vertexPosition_in, 1.0);
}
