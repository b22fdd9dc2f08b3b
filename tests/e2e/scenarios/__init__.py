# The scenarios, one test_NAME.py each, that run.py collects under pytest for a matrix row.
