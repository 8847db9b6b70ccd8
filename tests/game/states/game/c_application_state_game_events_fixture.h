// The usage events a game state queued, read back from the app data's
// measurement queue as "category action label value" lines, oldest first.
#pragma once

#include "game/app/c_app_data.h"

#include <string>
#include <vector>

inline std::string c_game_event_param(const mm_http_message& hit, const char* name)
{
    for (uint32_t i = 0; i < hit.params.count(); ++i)
        if (hit.params[i].first.length() && std::string(hit.params[i].first.data()) == name)
            return hit.params[i].second.data();
    return "";
}

// Every hit from the first'th on; the queue keeps them until the frame ends.
inline std::vector<std::string> c_game_events(const c_app_data& app_data, size_t first = 0)
{
    std::vector<std::string> events;
    for (auto* n = app_data.measurement_queue.pending.head(); n; n = n->next) {
        const mm_http_message& hit = *n->payload;
        std::string line = c_game_event_param(hit, "ec") + " " + c_game_event_param(hit, "ea") + " " +
                           c_game_event_param(hit, "el");
        const std::string value = c_game_event_param(hit, "ev");
        if (!value.empty())
            line += " " + value;
        events.push_back(line);
    }
    return std::vector<std::string>(events.begin() + std::min(first, events.size()), events.end());
}
