uniform mat4 mat_view_proj;

attribute vec3 vertexPosition_in;

void main()
{
    gl_Position = mat_view_proj * vec4(vertexPosition_in, 1.0);
}
