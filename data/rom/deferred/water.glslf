// Water surfaces and volumes: a veil of the fog colour over what lies behind,
// thicker the more water lies between the eye and the scene, never so thick
// that the scene behind is lost; a surface also shows a bright sheen at
// grazing angles.

uniform sampler2D texture_depth;
uniform vec2 screen_size;
uniform float blend_scale;
uniform vec3 camera_pos;
uniform vec3 fog_color;
uniform float is_surface;

varying vec3 world_position;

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

// The veil's opacity, from the shallowest water to water blend_scale world
// units deep or more along the view ray.
const float MOST_OPAQUE = 0.55;
const float LEAST_OPAQUE = 0.2;

void main()
{
    float scene = unpack_depth(texture2D(texture_depth, gl_FragCoord.xy / screen_size));
    if (scene < gl_FragCoord.z)
        discard;
    // Window depth runs as 1 - near / distance while the far plane lies well
    // beyond, so the ratio of the two remainders is how much farther along
    // this ray the scene lies than the water: the water crossed, in world
    // units, not in window depth, which would saturate within a hand's
    // breadth at the game's near plane.
    float water_distance = length(world_position - camera_pos);
    float crossed = blend_scale;
    if (!is_far(scene))
        crossed = water_distance * ((1.0 - gl_FragCoord.z) / max(1.0 - scene, 1.0e-6) - 1.0);
    float thickness = clamp(crossed / blend_scale, 0.0, 1.0);
    vec3 eye = normalize(world_position - camera_pos);
    // Rounding can leave |eye.z| a hair above 1, and pow of a negative is undefined.
    float sheen = is_surface * pow(max(1.0 - abs(eye.z), 0.0), 4.0) * 0.3;
    float opacity = LEAST_OPAQUE + thickness * (MOST_OPAQUE - LEAST_OPAQUE);
    gl_FragColor = vec4(fog_color + vec3(sheen), clamp(opacity + sheen, 0.0, 0.95));
}
