// The post pass from the light target into the window: far pixels and
// edges between differently facing surfaces are blurred (blur_amount, in
// screen widths), then film noise of strength noise_amount moves with
// rand_offset from frame to frame.

uniform sampler2D texture_color;
uniform sampler2D texture_depth;
uniform sampler2D texture_normal;
uniform vec2 inv_screen_size;
uniform vec2 rand_offset;
uniform float blur_amount;
uniform float noise_amount;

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

void main()
{
    float depth = unpack_depth(texture2D(texture_depth, coord0));
    vec3 normal = unpack_normal(texture2D(texture_normal, coord0));
    vec3 across = unpack_normal(texture2D(texture_normal, coord0 + inv_screen_size));
    float edge = clamp(1.0 - dot(normal, across), 0.0, 1.0);
    float distance = clamp((min(depth, 1.0) - 0.97) * 33.3, 0.0, 1.0);
    // Square taps: the vertical reach is the horizontal one in pixels.
    vec2 reach = blur_amount * max(distance, edge) * vec2(1.0, inv_screen_size.y / inv_screen_size.x);
    vec3 colour = texture2D(texture_color, coord0).rgb * 0.4;
    colour += texture2D(texture_color, coord0 + vec2(reach.x, 0.0)).rgb * 0.15;
    colour += texture2D(texture_color, coord0 - vec2(reach.x, 0.0)).rgb * 0.15;
    colour += texture2D(texture_color, coord0 + vec2(0.0, reach.y)).rgb * 0.15;
    colour += texture2D(texture_color, coord0 - vec2(0.0, reach.y)).rgb * 0.15;
    float noise = fract(sin(dot(coord0 + rand_offset, vec2(12.9898, 78.233))) * 43758.5453) - 0.5;
    gl_FragColor = vec4(colour + noise * noise_amount, 1.0);
}
