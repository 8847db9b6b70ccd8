// The sound engine library's version text, handed to plugins and compared
// with the version a program was built against.
#pragma once

namespace snd {

constexpr char LIBRARY_VERSION[] = "1.5.0";

} // namespace snd
