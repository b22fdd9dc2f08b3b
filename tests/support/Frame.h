// One frame of the real program once its clock has decided the number of ticks: the ticks, then
// the draw and the swap through Application::present, the step that ends every frame of the
// program. Used by the GL tests and the benchmarks; orvanel_snapshot runs its frames the same way.
#pragma once

#include "app/Application.h"

inline void runFrame(Application& app, int ticks = 1) {
    for (int t = 0; t < ticks; ++t)
        app.scene.update();
    app.present();  // as the loop does: the swap makes the driver work the frame off
}
