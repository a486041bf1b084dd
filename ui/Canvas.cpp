/*
 * Intersects rectangles edge by edge; disjoint ones give inverted edges, which IsEmpty reports as
 * empty.
 */
#include "ui/Canvas.h"

#include <algorithm>

TRect TRect::Intersect(const TRect& Other) const
{
    return TRect{std::max(Left, Other.Left), std::max(Top, Other.Top), std::min(Right, Other.Right),
                 std::min(Bottom, Other.Bottom)};
}
