// Flat coloured geometry: the vertex colour as it is.

varying vec4 color;

void main()
{
    gl_FragColor = color;
}
