// Included by include.nut: answers the directory its natives see.
helperLoaded <- true;
return contextDirectory();
