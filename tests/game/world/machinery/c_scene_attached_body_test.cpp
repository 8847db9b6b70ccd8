#include "tests/game/world/machinery/c_scene_machinery_fixture.h"

#include <gtest/gtest.h>

namespace {

using c_scene_attached_body_test = c_scene_machinery_test;

} // namespace

TEST_F(c_scene_attached_body_test, the_model_follows_its_body_less_the_offset_turned_with_it)
{
    // A crate whose mesh bounds are (0, 0, 0)-(2, 1, 4): its box sits at the
    // model's origin plus the centre (1, 0.5, 2).
    c_scene_attached_body* crate = scene.machinery.add_attached_body();
    EXPECT_EQ(nullptr, crate->body);
    crate->target = part_at(5, 0, 0);
    crate->offset = {1, 0.5f, 2};
    mm_transform at;
    at.position = {6, 0.5f, 2};
    crate->body = scene.physics.add_box(8, {1, 0.5f, 1}, at);
    c_scene_attached_body* loose = scene.machinery.add_attached_body();
    loose->target = part_at(-3, 4, 0);

    const struct {
        const char* name;
        btVector3 axis;
        float angle;
        btVector3 origin;
        mm_vec3 model_position;
    } cases[] = {
        {"unturned", {0, 0, 1}, 0.0f, {6, 0.5f, 2}, {5, 0, 0}},
        // Turned a quarter about z: the offset's x now runs along y.
        {"a quarter about z", {0, 0, 1}, float(M_PI / 2), {6, 3, 2}, {6.5f, 2, 0}},
        // Turned a half about y: x and z reverse.
        {"a half about y", {0, 1, 0}, float(M_PI), {0, 0, 0}, {1, -0.5f, 2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        btTransform frame(btQuaternion(c.axis, c.angle), c.origin);
        crate->body->body->setWorldTransform(frame);
        scene.machinery.update(context(), &scene.audio, &scene.noise);
        const mm_transform& model = crate->target->transform;
        EXPECT_NEAR(c.model_position.x, model.position.x, 1e-5f);
        EXPECT_NEAR(c.model_position.y, model.position.y, 1e-5f);
        EXPECT_NEAR(c.model_position.z, model.position.z, 1e-5f);
        EXPECT_NEAR(c.model_position.y, crate->target->centre.y, 1e-5f);
        // Engine rotation row i is the body's basis column i.
        const btMatrix3x3& basis = frame.getBasis();
        for (int r = 0; r < 3; ++r) {
            EXPECT_NEAR(basis[0][r], model.rotation.rows[r].x, 1e-6f) << "row " << r;
            EXPECT_NEAR(basis[1][r], model.rotation.rows[r].y, 1e-6f) << "row " << r;
            EXPECT_NEAR(basis[2][r], model.rotation.rows[r].z, 1e-6f) << "row " << r;
        }
        // Without a body nothing moves.
        EXPECT_FLOAT_EQ(-3.0f, loose->target->transform.position.x);
        EXPECT_FLOAT_EQ(4.0f, loose->target->centre.y);
    }

    // Falling under gravity, the model comes along.
    crate->body->body->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(6, 10.5f, 2)));
    crate->body->body->activate();
    for (int s = 0; s < 30; ++s)
        step();
    const float body_y = crate->body->body->getWorldTransform().getOrigin().y();
    EXPECT_LT(body_y, 10.0f);
    EXPECT_NEAR(body_y - 0.5f, crate->target->transform.position.y, 1e-4f);
}
