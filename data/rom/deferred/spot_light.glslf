// One spot light, drawn as its pyramid: its light on the surfaces inside the
// beam, softened at the beam's edge, fading to nothing at its range and
// masked by its shadow map.

uniform sampler2D texture_depth;
uniform sampler2D texture_color;
uniform sampler2D texture_normal;
uniform sampler2D texture_shadow;
uniform vec3 light_view_pos;
uniform float light_range;
uniform vec3 light_color;
uniform mat4 mat_proj_inv;
uniform vec3 light_view_normal;
uniform mat4 mat_view_to_light;
uniform vec4 light_view_dir;
uniform vec2 screen_size;

// ---- depth and normal packing (the same text in every shader) ----
// Window depth in [0, 1) spread over the four bytes of an RGBA8 texel; the
// cleared texel (1, 1, 1, 1) reads as 1.0 or more: nothing drawn there.
vec4 pack_depth(float depth)
{
    vec4 bytes = fract(vec4(1.0, 255.0, 65025.0, 16581375.0) * min(depth, 0.99999));
    return bytes - bytes.yzww * vec4(1.0 / 255.0, 1.0 / 255.0, 1.0 / 255.0, 0.0);
}

float unpack_depth(vec4 texel)
{
    return dot(texel, vec4(1.0, 1.0 / 255.0, 1.0 / 65025.0, 1.0 / 16581375.0));
}

bool is_far(float depth)
{
    return depth >= 0.9999;
}

// A view-space unit normal as a colour; alpha 1 marks a lit surface.
vec4 pack_normal(vec3 normal)
{
    return vec4(normalize(normal) * 0.5 + 0.5, 1.0);
}

vec3 unpack_normal(vec4 texel)
{
    vec3 normal = texel.xyz * 2.0 - 1.0;
    float length_squared = dot(normal, normal);
    return length_squared > 0.0 ? normal * inversesqrt(length_squared) : vec3(0.0, 0.0, 1.0);
}

// The view-space point under a screen position (0..1) at a window depth.
vec3 view_position(mat4 proj_inv, vec2 screen, float depth)
{
    vec4 point = proj_inv * vec4(screen * 2.0 - 1.0, depth * 2.0 - 1.0, 1.0);
    return point.xyz / point.w;
}
// ---- end of depth and normal packing ----

float spot_visibility(vec3 position)
{
    vec4 light = mat_view_to_light * vec4(position, 1.0);
    if (light.w <= 0.0)
        return 0.0;
    vec3 map = light.xyz / light.w * 0.5 + 0.5;
    if (map.x <= 0.0 || map.x >= 1.0 || map.y <= 0.0 || map.y >= 1.0)
        return 0.0;
    return map.z - 0.0005 <= texture2D(texture_shadow, map.xy).r ? 1.0 : 0.0;
}

void main()
{
    vec2 screen = gl_FragCoord.xy / screen_size;
    float depth = unpack_depth(texture2D(texture_depth, screen));
    if (is_far(depth))
        discard;
    vec3 position = view_position(mat_proj_inv, screen, depth);
    vec3 to_light = light_view_pos - position;
    float distance = length(to_light);
    vec3 direction = to_light / max(distance, 0.0001);
    float edge = cos(light_view_dir.w);
    float beam = clamp((dot(-direction, normalize(light_view_dir.xyz)) - edge) / max(1.0 - edge, 0.0001) * 4.0, 0.0, 1.0);
    float reach = clamp(1.0 - distance / light_range, 0.0, 1.0);
    vec3 normal = unpack_normal(texture2D(texture_normal, screen));
    float facing = max(dot(normal, direction), 0.0);
    vec3 albedo = texture2D(texture_color, screen).rgb;
    gl_FragColor = vec4(albedo * light_color * (facing * beam * reach * reach * spot_visibility(position)), 1.0);
}
