#pragma once

#include <QString>
#include <functional>

namespace tickwell {

class Controls;

// Gives the program's own widgets their roles for assistive technology: the frames are
// groupings, the speaker picture a graphic, the link a link with a press action, the window a
// frame, the announcer a notification; the lists say their current item, the tempo display its
// number. Once, before the window is shown.
void installAccessibleInterfaces();

// Names and describes the controls whose captions do not say what they are, and ties each list
// to its label. Nothing of it shows.
void describeControls(Controls& controls);

// Tells assistive technology of every change of a list's item, as a change of its text; where a
// screen reader says nothing of its own (a change by a key or the wheel on the closed list), it
// has the new item announced with the list's label.
void followListChanges(Controls& controls, const std::function<void(const QString&)>& announce);

}  // namespace tickwell
