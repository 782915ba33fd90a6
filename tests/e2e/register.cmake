# End-to-end tests of the built launcher, each run in both Wine prefixes.
