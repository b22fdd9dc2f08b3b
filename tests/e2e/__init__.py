# The end-to-end harness: the matrix (matrix.py), the contract of a session (contract.py), the
# backends (backends/) and scenarios (scenarios/) and what they share.
