// The debug views: one G-buffer image, shown as mode says.
//   1  normal target: the view-space normals, decoded, as colours
//   2  colour target as stored
//   3  colour target's alpha as grey
//   4  colour target's brightness as grey
//   5  colour target four times brighter (drawn with nearest filtering, so
//      single texels show)
//   6  colour target over a grey checkerboard by its alpha
//   7  depth target: decoded window depth, near dark and far white

uniform sampler2D texture;
uniform int mode;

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
    vec4 texel = texture2D(texture, coord0);
    vec3 shown = texel.rgb;
    if (mode == 1) {
        shown = unpack_normal(texel) * 0.5 + 0.5;
    } else if (mode == 3) {
        shown = vec3(texel.a);
    } else if (mode == 4) {
        shown = vec3(dot(texel.rgb, vec3(0.299, 0.587, 0.114)));
    } else if (mode == 5) {
        shown = min(texel.rgb * 4.0, 1.0);
    } else if (mode == 6) {
        vec2 cell = floor(gl_FragCoord.xy / 8.0);
        float check = mod(cell.x + cell.y, 2.0) * 0.25 + 0.25;
        shown = mix(vec3(check), texel.rgb, texel.a);
    } else if (mode == 7) {
        float depth = min(unpack_depth(texel), 1.0);
        shown = vec3(pow(depth, 64.0));
    }
    gl_FragColor = vec4(shown, 1.0);
}
