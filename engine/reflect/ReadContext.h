#pragma once

#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

namespace engine {

class Asset;
class Object;

// The values a numeric field allows by its meaning (a cost is never negative), stated beside the
// field in its type's Describe. [Limits: min <= max]
struct ValueRange {
    double min = -std::numeric_limits<double>::infinity();
    double max = std::numeric_limits<double>::infinity();
    bool Contains(double v) const { return v >= min && v <= max; }
    // "at least 0", "from 0 to 1"
    std::string Text() const;
};

// State of one file being read: where we are (for error messages), the references waiting for
// the whole tree to exist, and how to reach other files (templates, assets).
struct ReadContext {
    std::string file;
    std::vector<std::string> where;

    [[noreturn]] void Fail(const std::string& problem) const;
    std::string Where() const;

    // The range of the field being read, for every number inside it (list entries, vector
    // components); a nested record's own fields bring their own. Null: any value of the type.
    const ValueRange* range = nullptr;
    // Refuses `value` (as written in the file: `text`) when it is outside `range`.
    void CheckRange(double value, const std::string& text) const;

    struct PendingRef {
        std::string path; // object path from the file's root ("" is the root of a template)
        std::string id;   // or an object id declared in the file
        std::string where;
        std::function<void(Object* target)> assign;
    };
    std::vector<PendingRef> pending;

    std::function<Object&(const std::string& path)> loadTemplate;
    std::function<std::shared_ptr<Asset>(const std::string& path)> loadAsset;

    // Loads another file; its errors are reported from where this file asked for it.
    Object& LoadTemplate(const std::string& path);
    std::shared_ptr<Asset> LoadAsset(const std::string& path);

    // Pushes one step of the location for the lifetime of the scope.
    struct Scope {
        Scope(ReadContext& ctx, std::string step) : _ctx(ctx) { _ctx.where.push_back(std::move(step)); }
        ~Scope() { _ctx.where.pop_back(); }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        ReadContext& _ctx;
    };
};

} // namespace engine
