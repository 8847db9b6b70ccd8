// Colour pass of lightmapped geometry: colour times its baked light.

uniform sampler2D texture_diffuse;
uniform sampler2D texture_lightmap;

varying vec2 coord0;
varying vec2 coord1;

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
    vec3 light = texture2D(texture_lightmap, coord1).rgb * 2.0;
    gl_FragColor = vec4(texture2D(texture_diffuse, coord0).rgb * light, 1.0);
}
