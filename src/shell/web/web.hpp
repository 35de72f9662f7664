// What the page's files offer each other beyond the platform's interface.
#pragma once

// Tells the browser's SDL how the canvas locks its surfaces, once, before the font loads (which locks it).
void choose_lock_defaults();
