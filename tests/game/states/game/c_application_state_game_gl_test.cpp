// The game state entered, stepped, drawn and left in a real window over the
// run folder's content.
#include "tests/game/states/game/c_application_state_game_fixture.h"

#include "tests/engine/gpu/mm_gl_fixture.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

namespace {

class c_application_state_game_gl_test : public c_application_state_game_fixture {};

} // namespace

TEST_F(c_application_state_game_gl_test, a_bare_state_enters_steps_draws_and_leaves_without_a_gl_error)
{
    if (!window)
        GTEST_SKIP() << "no GL context";
    enter(new c_application_state_game);
    step(3);
    render();
    EXPECT_EQ(GLenum(GL_NO_ERROR), mm_gl_take_error());
    leave();
}
