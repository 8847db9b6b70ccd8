uniform mat4 mat_view_proj;
uniform mat4 mat_world;
uniform float height_offset;

attribute vec3 vertexPosition_in;

varying vec2 coord0;

void main()
{
    vec4 world = mat_world * vec4(vertexPosition_in, 1.0);
    // Streaks run down the volume's sides; the offset scrolls them down.
    coord0 = vec2((world.x + world.y) * 0.25, (world.z + height_offset) * 0.125);
    gl_Position = mat_view_proj * world;
}
