// Scene fields of the navigation components.
#include "engine/nav/NavAgent.h"
#include "engine/nav/NavObstacle.h"
#include "engine/nav/NavSurface.h"
#include "engine/nav/NavWalkable.h"
#include "engine/reflect/Reflect.h"

// Binds the navigation components' settings to field names: plain members by member pointer,
// NavObstacle's through a getter and a setter. A limit such as AtLeast applies to the field it is
// chained after, so a new field must not be put between a field and its limit.
GS_REGISTER_TYPE(engine::NavAgent)
GS_REGISTER_TYPE(engine::NavObstacle)
GS_REGISTER_TYPE(engine::NavSurface)
GS_REGISTER_TYPE(engine::NavWalkable)

namespace engine {

void NavAgent::Describe(TypeBuilder<NavAgent>& t) {
    t.Field("speed", &NavAgent::speed)
        .AtLeast(0)
        .Field("acceleration", &NavAgent::acceleration)
        .AtLeast(0)
        .Field("angularSpeed", &NavAgent::angularSpeed)
        .Field("stoppingDistance", &NavAgent::stoppingDistance)
        .AtLeast(0)
        .Field("radius", &NavAgent::radius)
        .AtLeast(0)
        .Field("height", &NavAgent::height)
        .AtLeast(0)
        .Field("updateRotation", &NavAgent::updateRotation);
}

// Values written through these fields pass through SetSize and SetCenter instead of landing in a
// member directly.
void NavObstacle::Describe(TypeBuilder<NavObstacle>& t) {
    t.Field<&NavObstacle::GivenSize, &NavObstacle::SetSize>("size")
        .Field<&NavObstacle::GivenCenter, &NavObstacle::SetCenter>("center");
}

void NavWalkable::Describe(TypeBuilder<NavWalkable>& t) {
    t.Field("size", &NavWalkable::size).Field("center", &NavWalkable::center);
}

// Only tileSize is limited here, to the same range that CheckSettings in NavBuilder.cpp accepts;
// the other values are checked there when a build starts.
void NavSurface::Describe(TypeBuilder<NavSurface>& t) {
    t.Field("agentRadius", &NavSurface::agentRadius)
        .Field("agentHeight", &NavSurface::agentHeight)
        .Field("agentClimb", &NavSurface::agentClimb)
        .Field("agentSlope", &NavSurface::agentSlope)
        .Field("cellSize", &NavSurface::cellSize)
        .Field("cellHeight", &NavSurface::cellHeight)
        .Field("minRegionArea", &NavSurface::minRegionArea)
        .Field("tileSize", &NavSurface::tileSize)
        .Between(16, 1024);
}

} // namespace engine
