// Headless battle harness: controlled clock, fixed seed and scripted pad, so that whole matches run
// faster than real time and repeat exactly.
#pragma once
