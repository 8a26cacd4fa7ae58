// The system guide: see guide.nut.
sysRun("guide");
