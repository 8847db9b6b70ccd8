// A spot light's cone: a quad through the light's axis showing the torch
// glow where the light reaches unshadowed.

uniform sampler2D texture_diffuse;
uniform sampler2D texture_shadow;
uniform mat4 world_to_light_matrix;

varying vec2 coord0;
varying vec3 world_position;

void main()
{
    vec4 light = world_to_light_matrix * vec4(world_position, 1.0);
    if (light.w <= 0.0)
        discard;
    vec3 map = light.xyz / light.w * 0.5 + 0.5;
    if (map.x <= 0.0 || map.x >= 1.0 || map.y <= 0.0 || map.y >= 1.0)
        discard;
    // Past the first surface the light meets, the cone stops.
    float lit = map.z <= texture2D(texture_shadow, map.xy).r ? 1.0 : 0.0;
    vec4 glow = texture2D(texture_diffuse, coord0);
    gl_FragColor = vec4(glow.rgb * glow.a * lit * 0.5, 1.0);
}
