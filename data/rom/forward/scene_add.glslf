// Additive geometry and particles: the texture added over the scene,
// weighted by the alpha the scene left in the window.

uniform sampler2D texture_diffuse;

varying vec2 coord0;

void main()
{
    vec4 texel = texture2D(texture_diffuse, coord0);
    gl_FragColor = vec4(texel.rgb * texel.a, texel.a);
}
