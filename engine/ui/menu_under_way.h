// Whether a pop-up menu is being tracked: the menu tracking loop marks it
// for as long as it runs, and the tip strip stays hidden meanwhile.
#pragma once

void MSetMenuUnderWay(bool underWay);
bool MMenuUnderWay(void);
