/*
 * Keeps one process-wide table of shared assets by path; removing an entry drops only the table's
 * share, so an asset still held elsewhere lives on.
 */
#include "engine/core/Resources.h"

namespace engine {

// Built on first use, so static initialisers elsewhere can already register assets.
std::map<std::string, std::shared_ptr<Asset>, std::less<>>& Resources::Map() {
    static std::map<std::string, std::shared_ptr<Asset>, std::less<>> map;
    return map;
}

// Replaces an asset already at the path.
void Resources::Add(std::string path, std::shared_ptr<Asset> asset) { Map()[std::move(path)] = std::move(asset); }

void Resources::Remove(std::string_view path) {
    auto it = Map().find(path);
    if (it != Map().end()) Map().erase(it);
}

void Resources::Clear() { Map().clear(); }

std::shared_ptr<Asset> Resources::Find(std::string_view path) {
    auto it = Map().find(path);
    return it == Map().end() ? nullptr : it->second;
}

} // namespace engine
