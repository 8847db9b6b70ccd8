// Textured geometry tinted by the vertex colour: UI images, text, the
// loading bar, muzzle flashes.
// The loader puts the version line in front of this text.

uniform mat4 mat_view_proj;
uniform mat4 mat_world;

attribute vec3 vertexPosition_in;
attribute vec4 vertexColor_in;
attribute vec2 vertexCoord0_in;

varying vec4 color;
varying vec2 coord0;

void main()
{
    color = vertexColor_in;
    coord0 = vertexCoord0_in;
    gl_Position = mat_view_proj * mat_world * vec4(vertexPosition_in, 1.0);
}
