// Water surfaces and volumes in the fog colour; a surface also shows a
// bright sheen at grazing angles.

uniform vec3 camera_pos;
uniform vec3 fog_color;
uniform float is_surface;

varying vec3 world_position;

void main()
{
    vec3 eye = normalize(world_position - camera_pos);
    float sheen = is_surface * pow(1.0 - abs(eye.z), 4.0) * 0.3;
    gl_FragColor = vec4(fog_color + vec3(sheen), clamp(0.55 + sheen, 0.0, 0.95));
}
