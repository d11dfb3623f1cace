// Anchors the embedded pictures in the program.
