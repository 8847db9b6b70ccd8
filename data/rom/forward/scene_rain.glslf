// Rain volumes: the rain texture scrolling down, added faintly.

uniform sampler2D texture_diffuse;

varying vec2 coord0;

void main()
{
    vec4 streak = texture2D(texture_diffuse, coord0);
    gl_FragColor = vec4(streak.rgb * 0.5, streak.a);
}
