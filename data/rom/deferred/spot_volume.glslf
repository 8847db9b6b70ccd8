// The visible cone of a spot light: light scattered along the part of the
// eye ray that lies inside the light's pyramid and in front of the scene,
// inside both side planes of the cone and lit by the light's shadow map;
// added to the output as the light's colour times the scattered amount.
// The pyramid's faces only give the pixel's ray: which of its walls the
// culling keeps does not matter, the ray is clipped to the pyramid here.

uniform sampler2D texture_depth;
uniform sampler2D texture_shadow;
uniform vec4 back_plane;
uniform vec4 front_plane;
uniform vec3 light_view_pos;
uniform float light_range;
uniform vec3 light_color;
uniform mat4 mat_proj_inv;
uniform vec3 light_view_normal;
uniform mat4 mat_view_to_light;
uniform vec4 light_view_dir;
uniform vec2 screen_size;
uniform vec2 rand_offset;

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

const int STEPS = 12;

// Narrows `span` (fractions of a segment) to where a clip-space distance
// that is `from` at the segment's start and `to` at its end is not negative.
void clip_span(float from, float to, inout vec2 span)
{
    if (from < 0.0 && to < 0.0)
        span = vec2(1.0, 0.0);
    else if (from < 0.0)
        span.x = max(span.x, from / (from - to));
    else if (to < 0.0)
        span.y = min(span.y, from / (from - to));
}

// The fractions of the segment from the eye to `far_point` (view space) that
// lie inside the light's frustum. The frustum's six planes are linear in the
// light's clip space, so the segment is clipped there exactly.
vec2 inside_light(vec3 far_point)
{
    vec4 eye = mat_view_to_light * vec4(0.0, 0.0, 0.0, 1.0);
    vec4 end_point = mat_view_to_light * vec4(far_point, 1.0);
    vec2 span = vec2(0.0, 1.0);
    clip_span(eye.w + eye.x, end_point.w + end_point.x, span);
    clip_span(eye.w - eye.x, end_point.w - end_point.x, span);
    clip_span(eye.w + eye.y, end_point.w + end_point.y, span);
    clip_span(eye.w - eye.y, end_point.w - end_point.y, span);
    clip_span(eye.w + eye.z, end_point.w + end_point.z, span);
    clip_span(eye.w - eye.z, end_point.w - end_point.z, span);
    return span;
}

// The side planes hold the apex and both contain the axis across the cone:
// the back plane's normal points into the cone, the front plane's out of it,
// so a point inside lies in front of the one and behind the other.
float lit_at(vec3 point)
{
    if (dot(back_plane.xyz, point) < back_plane.w || dot(front_plane.xyz, point) > front_plane.w)
        return 0.0;
    vec4 light = mat_view_to_light * vec4(point, 1.0);
    if (light.w <= 0.0)
        return 0.0;
    vec3 map = light.xyz / light.w * 0.5 + 0.5;
    if (map.x <= 0.0 || map.x >= 1.0 || map.y <= 0.0 || map.y >= 1.0)
        return 0.0;
    float reach = clamp(1.0 - length(point - light_view_pos) / light_range, 0.0, 1.0);
    return map.z <= texture2D(texture_shadow, map.xy).r ? reach * reach : 0.0;
}

void main()
{
    vec2 screen = gl_FragCoord.xy / screen_size;
    vec3 wall = view_position(mat_proj_inv, screen, gl_FragCoord.z);
    vec3 scene = view_position(mat_proj_inv, screen, min(unpack_depth(texture2D(texture_depth, screen)), 0.9999));
    vec3 ray = normalize(wall);
    // The scene's surface ends the ray; without one, the far plane does.
    float scene_distance = length(scene);
    vec2 span = inside_light(ray * scene_distance) * scene_distance;
    float start = span.x;
    float end = min(span.y, start + light_range * 2.0);
    if (end <= start)
        discard;
    float jitter = fract(sin(dot(screen + rand_offset, vec2(12.9898, 78.233))) * 43758.5453);
    float step = (end - start) / float(STEPS);
    float sum = 0.0;
    for (int i = 0; i < STEPS; ++i)
        sum += lit_at(ray * (start + (float(i) + jitter) * step));
    float towards = max(dot(-ray, normalize(light_view_dir.xyz)), 0.0) * 0.5 + 0.5;
    float amount = clamp(sum * step * 0.02 * towards, 0.0, 0.6);
    // Under the additive blend only the colour counts.
    gl_FragColor = vec4(light_color * amount, amount);
}
