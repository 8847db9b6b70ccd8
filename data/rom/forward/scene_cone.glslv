uniform mat4 mat_view_proj;
uniform mat4 mat_world;

attribute vec3 vertexPosition_in;
attribute vec2 vertexCoord0_in;

varying vec2 coord0;
varying vec3 world_position;

void main()
{
    vec4 world = mat_world * vec4(vertexPosition_in, 1.0);
    coord0 = vertexCoord0_in;
    world_position = world.xyz;
    gl_Position = mat_view_proj * world;
}
