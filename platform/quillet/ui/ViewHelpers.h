#pragma once

#include <appkit/Forward.h>

#include <foundation/Object.h>

#include <graphics/Geometry.h>

namespace quillet {

// Shows or hides the view through an animation group of that duration; without a display the final
// state is set at once and the duration is what the platform's animation context records.
void setWithAnimation(appkit::View& view, double duration, bool isHidden);

// Makes the view the container's only subview, filling it and following its size.
void setFilledSubview(appkit::View& container, const foundation::Ref<appkit::View>& view,
                      bool animated = false);
// Adds the view on top of the container's subviews, filling it and following its size.
void addFilledSubview(appkit::View& container, const foundation::Ref<appkit::View>& view);

// Takes every subview out of the container.
void removeAllSubviews(appkit::View& container);

// The event's location in the view's own coordinates.
graphics::Point location(const appkit::View& view, const appkit::Event& event);

// Marks the view for display on the next turn of the main queue, after the changes of this turn have
// settled (rows inserted inside an update block, for instance).
void asyncNeedsDiplay(appkit::View& view);

// Starts or stops the indicator's animation.
void setAnimating(appkit::ProgressIndicator& indicator, bool animating);

} // namespace quillet
