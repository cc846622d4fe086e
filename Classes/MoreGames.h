#pragma once

#include <string>
#include <vector>

// The five games of the same maker that the level map's more-games page promotes, shipped
// with the game as data ("e_m.json": {"games": [{"name", "package", "link", "icon"}, ...]}).
struct MoreGame {
    std::string name;     // shown beside the icon
    std::string package;  // the package id, the value of the "click_more_id" event
    std::string link;     // the store's page of the game, opened through the host
    std::string icon;     // picture file of its icon
};

class MoreGames {
public:
    static constexpr int kCount = 5;

    // The shipped table, read once; an entry that is not whole is left out with a log line,
    // so its button stays hidden.
    static const std::vector<MoreGame>& shipped();
    // Reads a table from its decoded text: at most kCount entries; false (with `why`) when the
    // text is no table at all.
    static bool parse(const std::string& json, std::vector<MoreGame>& out, std::string& why);
};
