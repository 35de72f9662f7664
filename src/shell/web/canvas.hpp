// What the page's other files ask of its canvas.
#pragma once

// Tells the browser's SDL how the canvas locks its surfaces, once: before
// the font is loaded, since loading it locks it too.
void choose_lock_defaults();
