// Flat coloured geometry: UI, text backgrounds, debug shapes.
// The loader puts the version line in front of this text.

uniform mat4 mat_view_proj;
uniform mat4 mat_world;

attribute vec3 vertexPosition_in;
attribute vec4 vertexColor_in;

varying vec4 color;

void main()
{
    color = vertexColor_in;
    gl_Position = mat_view_proj * mat_world * vec4(vertexPosition_in, 1.0);
}
