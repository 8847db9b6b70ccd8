// Lit opaque geometry in one pass: the main light with its shadow map, up
// to 8 omni and 4 spot lights with their shadow maps, then fog.

uniform sampler2D texture_diffuse;
uniform sampler2D texture_normal;
uniform sampler2D texture_shadow;
uniform sampler2D texture_shadow_1;
uniform sampler2D texture_shadow_2;
uniform sampler2D texture_shadow_3;
uniform sampler2D texture_shadow_4;
uniform vec3 camera_pos;

uniform mat4 main_light_mat_world_to_light;
uniform vec3 main_light_light_dir;
uniform vec3 main_light_light_color;
uniform vec3 main_light_ambient_color;
uniform vec3 main_light_fog_color;

// An empty slot has range and relevance 0 and adds nothing.
struct omni_light {
    vec4 position_range;
    vec4 color_relevance;
    vec4 bounds; // min x, max x, min y, max y
};

struct spot_light {
    mat4 matrix_world_to_light;
    vec4 position_range;
    vec4 direction_fov;
    vec4 color_relevance;
    float max_range;
};

uniform omni_light omnis[8];
uniform spot_light spots[4];

varying vec2 coord0;
varying vec3 world_position;
varying vec3 world_normal;
varying vec3 world_tangent;
varying vec3 world_bitangent;
varying float view_distance;

float sun_visibility(vec3 position)
{
    vec4 light = main_light_mat_world_to_light * vec4(position, 1.0);
    vec3 map = light.xyz / light.w * 0.5 + 0.5;
    if (map.x <= 0.0 || map.x >= 1.0 || map.y <= 0.0 || map.y >= 1.0 || map.z >= 1.0)
        return 1.0;
    return map.z - 0.002 <= texture2D(texture_shadow, map.xy).r ? 1.0 : 0.0;
}

vec3 omni_light_at(omni_light omni, vec3 position, vec3 normal)
{
    float range = omni.position_range.w;
    if (range <= 0.0 || omni.color_relevance.w <= 0.0)
        return vec3(0.0);
    // The light stops at its rectangle of the level.
    if (position.x < omni.bounds.x || position.x > omni.bounds.y || position.y < omni.bounds.z ||
        position.y > omni.bounds.w)
        return vec3(0.0);
    vec3 to_light = omni.position_range.xyz - position;
    float distance = length(to_light);
    float reach = clamp(1.0 - distance / range, 0.0, 1.0);
    float facing = max(dot(normal, to_light / max(distance, 0.0001)), 0.0);
    return omni.color_relevance.rgb * (facing * reach * reach);
}

vec3 spot_light_at(spot_light spot, sampler2D map_texture, vec3 position, vec3 normal)
{
    float reach_limit = spot.max_range;
    if (spot.position_range.w <= 0.0 || reach_limit <= 0.0 || spot.color_relevance.w <= 0.0)
        return vec3(0.0);
    vec3 to_light = spot.position_range.xyz - position;
    float distance = length(to_light);
    vec3 direction = to_light / max(distance, 0.0001);
    float edge = cos(spot.direction_fov.w * 0.5);
    float beam = clamp((dot(-direction, normalize(spot.direction_fov.xyz)) - edge) / max(1.0 - edge, 0.0001) * 4.0,
                       0.0, 1.0);
    float reach = clamp(1.0 - distance / reach_limit, 0.0, 1.0);
    float facing = max(dot(normal, direction), 0.0);
    float amount = beam * reach * reach * facing;
    if (amount <= 0.0)
        return vec3(0.0);
    vec4 light = spot.matrix_world_to_light * vec4(position, 1.0);
    if (light.w <= 0.0)
        return vec3(0.0);
    vec3 map = light.xyz / light.w * 0.5 + 0.5;
    if (map.x <= 0.0 || map.x >= 1.0 || map.y <= 0.0 || map.y >= 1.0)
        return vec3(0.0);
    float visible = map.z - 0.0005 <= texture2D(map_texture, map.xy).r ? 1.0 : 0.0;
    return spot.color_relevance.rgb * (amount * visible);
}

// The surface colour lit by the main light, the chosen omnis and spots,
// then fogged. Alpha is 1: the additive passes after the scene add their
// full amount over lit geometry as over the background.
vec4 shade(vec3 albedo)
{
    mat3 frame = mat3(normalize(world_tangent), normalize(world_bitangent), normalize(world_normal));
    vec3 normal = normalize(frame * (texture2D(texture_normal, coord0).xyz * 2.0 - 1.0));
    float facing = max(dot(normal, -normalize(main_light_light_dir)), 0.0);
    vec3 eye = normalize(camera_pos - world_position);
    float shine = pow(max(dot(reflect(normalize(main_light_light_dir), normal), eye), 0.0), 16.0) * 0.2;
    vec3 light = main_light_ambient_color +
                 main_light_light_color * (facing + shine * step(0.0001, facing)) * sun_visibility(world_position);
    for (int i = 0; i < 8; ++i)
        light += omni_light_at(omnis[i], world_position, normal);
    light += spot_light_at(spots[0], texture_shadow_1, world_position, normal);
    light += spot_light_at(spots[1], texture_shadow_2, world_position, normal);
    light += spot_light_at(spots[2], texture_shadow_3, world_position, normal);
    light += spot_light_at(spots[3], texture_shadow_4, world_position, normal);
    float fog = clamp((view_distance - 24.0) / 160.0, 0.0, 1.0);
    return vec4(mix(albedo * light, main_light_fog_color, fog), 1.0);
}

void main()
{
    gl_FragColor = shade(texture2D(texture_diffuse, coord0).rgb);
}
