// Colour pass: the surface's colour texture into the colour target, a little
// darker in creases (nearby stored depth closer than this point) and on faces
// turned away from the eye.

uniform sampler2D texture;
uniform sampler2D texture_depth;
uniform sampler2D texture_normal;
uniform vec2 screen_size;
uniform mat4 mat_proj_inv;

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

float surface_shade()
{
    vec2 screen = gl_FragCoord.xy / screen_size;
    vec2 step = 2.0 / screen_size;
    vec3 centre = view_position(mat_proj_inv, screen, gl_FragCoord.z);
    float occlusion = 0.0;
    for (int i = 0; i < 4; ++i) {
        vec2 offset = vec2(i == 0 ? step.x : (i == 1 ? -step.x : 0.0), i == 2 ? step.y : (i == 3 ? -step.y : 0.0));
        float depth = unpack_depth(texture2D(texture_depth, screen + offset));
        if (!is_far(depth)) {
            vec3 around = view_position(mat_proj_inv, screen + offset, depth);
            occlusion += clamp((around.z - centre.z) * 4.0, 0.0, 1.0);
        }
    }
    vec3 normal = unpack_normal(texture2D(texture_normal, screen));
    return (1.0 - occlusion * 0.05) * (0.9 + 0.1 * abs(normal.z));
}

void main()
{
    vec4 colour = texture2D(texture, coord0);
    gl_FragColor = vec4(colour.rgb * surface_shade(), 1.0);
}
