// The sound engine's logger interface.
//
// A message is a text, optionally ": " and a detail (usually a file or source
// name), a level and whether a line end follows. Messages below the logger's
// minimum level are dropped. Levels in use: 0 information, 1 driver choice,
// 2 plugins. Texts are written as they are, never read as a format.
#pragma once

#include "sound/interfaces/IRefCounted.h"

namespace snd {

class ILogger : public virtual IRefCounted {
public:
    virtual int getLevel() const = 0;
    virtual void setLevel(int level) = 0;
    // A null detail still writes the ": " behind the text.
    virtual void logDetail(const char* text, const char* detail, int level, bool lineEnd) = 0;
    virtual void log(const char* text, int level, bool lineEnd) = 0;
};

} // namespace snd
