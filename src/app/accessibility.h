#pragma once

namespace tickwell {

class Controls;

// Gives the program's own widgets their roles for assistive technology: the frames are
// groupings, the speaker picture a graphic, the link a link with a press action, the window a
// frame, the announcer a notification. Once, before the window is shown.
void installAccessibleInterfaces();

// Names and describes the controls whose captions do not say what they are, and ties each list
// to its label. Nothing of it shows.
void describeControls(Controls& controls);

}  // namespace tickwell
