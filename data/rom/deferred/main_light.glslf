// The main light over the whole screen: the directional light, masked by its
// shadow map, plus the ambient light; fog thickens with distance and fills
// the pixels where nothing was drawn.

uniform sampler2D texture_depth;
uniform sampler2D texture_color;
uniform sampler2D texture_normal;
uniform sampler2D texture_shadow;
uniform mat4 mat_proj_inv;
uniform mat4 mat_view_to_light;
uniform vec3 view_light_dir;
uniform vec3 light_color;
uniform vec3 ambient_color;
uniform vec3 fog_color;

varying vec2 coord0;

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

float sun_visibility(vec3 position)
{
    vec4 light = mat_view_to_light * vec4(position, 1.0);
    vec3 map = light.xyz / light.w * 0.5 + 0.5;
    if (map.x <= 0.0 || map.x >= 1.0 || map.y <= 0.0 || map.y >= 1.0 || map.z >= 1.0)
        return 1.0;
    return map.z - 0.002 <= texture2D(texture_shadow, map.xy).r ? 1.0 : 0.0;
}

void main()
{
    float depth = unpack_depth(texture2D(texture_depth, coord0));
    if (is_far(depth)) {
        gl_FragColor = vec4(fog_color, 1.0);
        return;
    }
    vec3 position = view_position(mat_proj_inv, coord0, depth);
    vec3 normal = unpack_normal(texture2D(texture_normal, coord0));
    vec3 albedo = texture2D(texture_color, coord0).rgb;
    float facing = max(dot(normal, normalize(view_light_dir)), 0.0);
    vec3 light = ambient_color + light_color * facing * sun_visibility(position);
    float fog = clamp((length(position) - 24.0) / 160.0, 0.0, 1.0);
    gl_FragColor = vec4(mix(albedo * light, fog_color, fog), 1.0);
}
