// Textured geometry: the texture on unit 0 times the vertex colour.

uniform sampler2D texture0;

varying vec4 color;
varying vec2 coord0;

void main()
{
    gl_FragColor = texture2D(texture0, coord0) * color;
}
