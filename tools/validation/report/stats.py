"""The bands of the checks, from SciPy's distributions.

Every band is set by a false-alarm rate: the probability that a correct program fails the check
by chance. A family of n figures compared at once gets a band per figure wide enough that the
whole family fails by chance with the stated rate (Sidak's correction, exact for independent
figures and on the safe side for positively correlated ones).
"""

from scipy import stats


def per_figure_rate(family_rate, n):
    """The false-alarm rate per figure that gives `family_rate` for n independent figures."""
    return 1.0 - (1.0 - family_rate) ** (1.0 / max(n, 1))


def z_band(family_rate, n):
    """|z| above which one of n normally distributed figures is taken as a difference."""
    return float(stats.norm.isf(0.5 * per_figure_rate(family_rate, n)))


def chi2_p(value, dof):
    """Probability that a chi-square of `dof` degrees of freedom exceeds `value`."""
    return float(stats.chi2.sf(value, dof))


def count_band(n, p, family_rate):
    """The largest number of n points, each beyond its band with probability p, that a correct
    program exceeds only with probability `family_rate`."""
    return int(stats.binom.isf(family_rate, n, p))


def beyond_probability(z):
    """Probability that a normal figure lies beyond |z|."""
    return float(2.0 * stats.norm.sf(z))
