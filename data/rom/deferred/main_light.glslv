uniform mat4 mat_view_proj;

attribute vec3 vertexPosition_in;
attribute vec2 vertexCoord0_in;

varying vec2 coord0;

void main()
{
    coord0 = vertexCoord0_in;
    gl_Position = mat_view_proj * vec4(vertexPosition_in, 1.0);
}
