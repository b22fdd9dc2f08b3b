# The session backends, one module each, named as the matrix names them (matrix.BACKENDS): each
# defines BACKEND, its subclass of contract.Backend.
import importlib


def load(name):
    """The backend class of that name."""
    return importlib.import_module(__name__ + "." + name).BACKEND
