// Programs built in two halves (started, then finished later, as the browser
// build does to leave the driver its time) on a real GL context: a good one
// links, and a broken stage or a link that fails says which.
#include <gtest/gtest.h>

#include <string>

#include "backends/gl/Gl.h"
#include "backends/sdl/WindowDriver.h"
#include "engine/runtime/Runtime.h"

namespace gl = backends::gl;

namespace {

constexpr const char* kVertex =
    "layout(location = 0) in vec2 aPos;\nout vec2 vUv;\n"
    "void main() { vUv = aPos; gl_Position = vec4(aPos, 0.0, 1.0); }\n";
constexpr const char* kFragment = "in vec2 vUv;\nout vec4 outColor;\nvoid main() { outColor = vec4(vUv, 0.0, 1.0); }\n";

struct Case {
  const char* what;
  const char* vertex;
  const char* fragment;
  const char* says;  // nullptr: builds
};

TEST(ShaderBuild, StartedProgramsFinishIntoALinkedProgramOrSayWhichPartFailed) {
  engine::Runtime engine;
  auto opened = backends::sdl::WindowDriver::open(engine, {});
  ASSERT_TRUE(opened) << opened.error();  // its GL context is current from here
  const Case cases[] = {
      {"good", kVertex, kFragment, nullptr},
      {"vertex typo", "void main() { gl_Position = vec4(0.0) }\n", kFragment,
       "the probe vertex shader does not compile"},
      {"fragment typo", kVertex, "out vec4 outColor;\nvoid main() { outColor = nothing; }\n",
       "the probe fragment shader does not compile"},
      // Both stages compile; the varying's types differ only across them.
      {"link", kVertex, "in vec3 vUv;\nout vec4 outColor;\nvoid main() { outColor = vec4(vUv, 1.0); }\n",
       "the probe shaders do not link"},
  };
  // All started before any is finished, as the page does.
  gl::PendingProgram pending[std::size(cases)];
  for (size_t i = 0; i < std::size(cases); ++i)
    pending[i] = gl::startProgram("probe", cases[i].vertex, cases[i].fragment);
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].what);
    std::string error;
    GLuint p = gl::finishProgram(pending[i], error);
    if (!cases[i].says) {
      EXPECT_NE(p, 0u) << error;
      EXPECT_TRUE(error.empty()) << error;
      glDeleteProgram(p);
    } else {
      EXPECT_EQ(p, 0u);
      EXPECT_EQ(error.rfind(cases[i].says, 0), 0u) << error;
    }
  }
  // The one-call form gives the same answer.
  std::string error;
  GLuint p = gl::buildProgram("probe", kVertex, kFragment, error);
  EXPECT_NE(p, 0u) << error;
  glDeleteProgram(p);
}

}  // namespace
