# Windows build: Brindlemoor.asi, the stand-in host and its runner.
