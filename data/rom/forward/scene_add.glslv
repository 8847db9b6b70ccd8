uniform mat4 mat_view_proj;
uniform mat4 mat_world;

attribute vec3 vertexPosition_in;
attribute vec2 vertexCoord0_in;

varying vec2 coord0;

void main()
{
    coord0 = vertexCoord0_in;
    gl_Position = mat_view_proj * mat_world * vec4(vertexPosition_in, 1.0);
}
