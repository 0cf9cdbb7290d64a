#pragma once

#include <nlohmann/json_fwd.hpp>

namespace engine {

struct ReadContext;

// How a field type reads from and writes to JSON. Specialise for new kinds (`kind`, `Read`,
// `Write`), beside the type itself, so that every file that reads the type sees its codec.
template <class T, class Enable = void>
struct FieldCodec;

} // namespace engine
