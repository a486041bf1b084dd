/*
 * Builds the state table's rows for the gateways sharing a store, a label and one cell per route
 * number, escaping the texts each instance supplies.
 */
#include "web/StateInstances.h"

#include <algorithm>

#include "text/HtmlEscape.h"
#include "web/SiteTexts.h"

namespace {

std::string RouteCell(const TInstanceRoute& Route)
{
    if (Route.Device.empty())
        return HtmlEscape(Route.State);
    return HtmlEscape(Route.State) + "<br>" + HtmlEscape(Route.Device) + std::string(SiteTexts::InstanceQueue) +
           std::to_string(Route.Queued);
}

std::string OptionCell(const TInstanceRoutes& Instance)
{
    std::string option = std::string(SiteTexts::InstanceRow) + HtmlEscape(Instance.Name);
    if (Instance.Own)
        option += SiteTexts::ThisInstance;
    if (Instance.Down)
        option += SiteTexts::InstanceDown;
    return option;
}

} // namespace

std::vector<TInstanceRow> InstanceRows(const std::vector<TInstanceRoutes>& Instances)
{
    // This also holds for an empty list, so no instances and only own instances both give no rows.
    if (std::all_of(Instances.begin(), Instances.end(), [](const TInstanceRoutes& I) { return I.Own; }))
        return {};
    std::vector<TInstanceRow> rows;
    for (const TInstanceRoutes& instance : Instances) {
        TInstanceRow row{OptionCell(instance), {}};
        // Route numbers start at 1, so route 3 fills Cells[2]. A number outside the range is
        // skipped because it would index past the array, and a route not listed leaves its cell
        // empty.
        for (const TInstanceRoute& route : instance.Routes)
            if (route.Route >= 1 && route.Route <= RouteCount)
                row.Cells[static_cast<size_t>(route.Route - 1)] = RouteCell(route);
        rows.push_back(std::move(row));
    }
    return rows;
}
