// The guide of a view: see guide.nut.
sysRun("guide");
