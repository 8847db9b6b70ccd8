// One omni light, drawn as its box: its light on the surfaces inside its
// range, fading to nothing at the range, and with is_volume a faint glow in
// the air around it, also gone at the range. rand_offset dithers the glow
// against banding.

uniform sampler2D texture_depth;
uniform sampler2D texture_color;
uniform sampler2D texture_normal;
uniform vec3 light_view_pos;
uniform float light_range;
uniform vec3 light_color;
uniform mat4 mat_proj_inv;
uniform vec3 light_view_normal;
uniform vec2 screen_size;
uniform vec2 rand_offset;
uniform float is_volume;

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

void main()
{
    vec2 screen = gl_FragCoord.xy / screen_size;
    float depth = unpack_depth(texture2D(texture_depth, screen));
    // Nothing drawn there, and no glow asked for: nothing to light.
    if (is_far(depth) && is_volume < 0.5)
        discard;
    vec3 position = view_position(mat_proj_inv, screen, min(depth, 0.9999));
    vec3 to_light = light_view_pos - position;
    float distance = length(to_light);
    float reach = clamp(1.0 - distance / light_range, 0.0, 1.0);
    vec3 lit = vec3(0.0);
    if (!is_far(depth)) {
        vec3 normal = unpack_normal(texture2D(texture_normal, screen));
        float facing = max(dot(normal, to_light / max(distance, 0.0001)), 0.0);
        lit = texture2D(texture_color, screen).rgb * light_color * facing * reach * reach;
    }
    if (is_volume > 0.5) {
        // Distance from the light to the eye ray through this pixel, up to
        // the surface.
        vec3 ray = normalize(position);
        float along = clamp(dot(light_view_pos, ray), 0.0, length(position));
        float miss = length(light_view_pos - ray * along);
        float dither = fract(sin(dot(screen + rand_offset, vec2(12.9898, 78.233))) * 43758.5453) / 255.0;
        float glow = clamp(1.0 - miss / light_range, 0.0, 1.0);
        // The dither fades with the glow: where the glow has run out, at the
        // range and beyond it, the box adds nothing, so its edges never show.
        lit += light_color * (glow * glow * glow * glow * 0.08 + dither * glow);
    }
    gl_FragColor = vec4(lit, 1.0);
}
